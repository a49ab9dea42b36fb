#pragma once
// Files made, read and looked at by the bytes of their names, so that the tests of names that
// are not valid UTF-8 check the disk without going through the code under test.

#include <QByteArray>
#include <QList>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::testing {

inline bool WriteByName(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// The whole file, or "<missing>" when it cannot be opened.
inline QByteArray ReadByName(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "<missing>";
    }
    QByteArray content;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, got);
    }
    ::close(fd);
    return content;
}

inline bool ExistsByName(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// Removes the files and empty folders it names, last first, when it goes: the toolkit's
// temporary folders cannot see names that are not valid UTF-8, and so cannot remove them.
class RemoveByNameLater {
public:
    RemoveByNameLater(std::initializer_list<QByteArray> paths) : m_paths(paths) {}
    RemoveByNameLater(const RemoveByNameLater&) = delete;
    RemoveByNameLater& operator=(const RemoveByNameLater&) = delete;
    ~RemoveByNameLater() {
        for (auto path = m_paths.crbegin(); path != m_paths.crend(); ++path) {
            if (::unlink(path->constData()) != 0) {
                ::rmdir(path->constData());
            }
        }
    }

private:
    QList<QByteArray> m_paths;
};

} // namespace orv::testing
