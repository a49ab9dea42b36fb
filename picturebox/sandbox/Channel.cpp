#include "picturebox/sandbox/Channel.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::sandbox {

bool SendMessage(int socket, const void* data, size_t size, int passFd) {
    iovec iov{const_cast<void*>(data), size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&msg);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
    }
    ssize_t sent = 0;
    do {
        sent = sendmsg(socket, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

bool ReceiveMessage(int socket, std::vector<uint8_t>& message, size_t maxSize, int& receivedFd,
                    int timeoutMs, bool* timedOut) {
    receivedFd = -1;
    if (timedOut != nullptr) {
        *timedOut = false;
    }
    // Without a time-out the receive itself waits (and the decoder needs no poll call).
    if (timeoutMs >= 0) {
        pollfd waitFor{socket, POLLIN, 0};
        int ready = 0;
        do {
            ready = poll(&waitFor, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0 && timedOut != nullptr) {
            *timedOut = true;
        }
        if (ready <= 0) {
            return false;
        }
    }
    message.resize(maxSize);
    iovec iov{message.data(), message.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t got = 0;
    do {
        got = recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&msg); header != nullptr;
         header = CMSG_NXTHDR(&msg, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&receivedFd, CMSG_DATA(header), sizeof(int));
        }
    }
    // A message cut short (too long, or its descriptor dropped) is not trusted.
    if (got <= 0 || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (receivedFd >= 0) {
            close(receivedFd);
            receivedFd = -1;
        }
        return false;
    }
    message.resize(static_cast<size_t>(got));
    return true;
}

} // namespace orv::sandbox
