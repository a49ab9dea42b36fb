/*
 * Sends and receives single messages over a socket, with descriptors carried as SCM_RIGHTS control
 * data. SendMessage puts the bytes into one iovec and, when descriptors are given, into one
 * control header listing them. ReceiveMessage optionally polls until the time-out, reads one
 * message into a buffer of maxSize bytes and collects all received descriptors before judging the
 * result, so descriptors that arrive with a rejected message are closed. CloseAll is that shared
 * clean-up.
 */
#include "picturebox/sandbox/Channel.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::sandbox {

bool SendMessage(int socket, const void* data, size_t size, std::span<const int> passFds) {
    // The control buffer holds room for only kMaxPassedFds descriptors.
    if (passFds.size() > kMaxPassedFds) {
        return false;
    }
    iovec iov{const_cast<void*>(data), size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // CMSG_FIRSTHDR and CMSG_DATA need the buffer aligned as a cmsghdr.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPassedFds)] = {};
    if (!passFds.empty()) {
        msg.msg_control = control;
        // Only the space for the descriptors actually sent is declared, so the kernel reads no
        // empty header after them.
        msg.msg_controllen = CMSG_SPACE(sizeof(int) * passFds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&msg);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * passFds.size());
        std::memcpy(CMSG_DATA(header), passFds.data(), sizeof(int) * passFds.size());
    }
    ssize_t sent = 0;
    do {
        sent = sendmsg(socket, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // A partial send counts as failure; without descriptors msg_control stays null and only the
    // bytes go.
    return sent == static_cast<ssize_t>(size);
}

void CloseAll(std::vector<int>& fds) {
    for (const int fd : fds) {
        close(fd);
    }
    fds.clear();
}

bool ReceiveMessage(int socket, std::vector<uint8_t>& message, size_t maxSize,
                    std::vector<int>& receivedFds, int timeoutMs, bool* timedOut) {
    // Cleared first so that a failed call never hands back descriptors from an earlier one.
    receivedFds.clear();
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
        // A poll error (negative) also fails, but leaves timedOut false.
        if (ready <= 0) {
            return false;
        }
    }
    // A message longer than maxSize is cut to fit and marked with MSG_TRUNC, which fails the call
    // below.
    message.resize(maxSize);
    iovec iov{message.data(), message.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPassedFds)] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t got = 0;
    do {
        // MSG_CMSG_CLOEXEC sets close-on-exec on each received descriptor as it arrives.
        got = recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&msg); header != nullptr;
         header = CMSG_NXTHDR(&msg, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // Two descriptors give a payload of CMSG_LEN(8) - CMSG_LEN(0) = 8 bytes, so count 2.
            const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                receivedFds.push_back(fd);
            }
        }
    }
    // A message cut short (too long, or descriptors dropped) is not trusted.
    if (got <= 0 || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        // A result of 0 is the end of the connection; it fails here like an error or a cut
        // message.
        CloseAll(receivedFds);
        return false;
    }
    // Shrinks the buffer from maxSize to the bytes actually received.
    message.resize(static_cast<size_t>(got));
    return true;
}

} // namespace orv::sandbox
