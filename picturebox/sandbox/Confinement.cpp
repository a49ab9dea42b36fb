#include "picturebox/sandbox/Confinement.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orv::sandbox {
namespace {

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the decoder's system-call filter knows x86-64 and AArch64 only"
#endif

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of shadow address space at start-up.
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

// The channel, standard streams, the picture, an offered and a new memory file, with room for
// what codec libraries open for themselves.
constexpr rlim_t kMaxDescriptors = 32;

bool CloseInheritedDescriptors() {
    return syscall(SYS_close_range, kChannelFd + 1, ~0U, 0) == 0;
}

bool LimitMemory(uint64_t bytes) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (bytes == 0) {
        return false;
    }
    // Memory files count too: none may grow past the limit (a write or resize beyond it fails
    // instead of raising SIGXFSZ), and the few descriptors bound how many there can be.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{bytes, bytes};
    const rlimit descriptors{kMaxDescriptors, kMaxDescriptors};
    const bool filesLimited =
        setrlimit(RLIMIT_FSIZE, &fileSize) == 0 && setrlimit(RLIMIT_NOFILE, &descriptors) == 0;
    if (!kCanLimitAddressSpace) {
        return false;
    }
    const rlimit space{bytes, bytes};
    return filesLimited && setrlimit(RLIMIT_AS, &space) == 0;
}

// A ruleset that handles every file system right the kernel knows and grants none: the
// decoder reads its picture from a descriptor the viewer opened, so it needs no path at all.
int RestrictFileSystem() {
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return 0;
    }
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = (1ULL << 13) - 1; // execute .. make symlink (ABI 1)
    if (abi >= 2) {
        attributes.handled_access_fs |= 1ULL << 13; // refer
    }
    if (abi >= 3) {
        attributes.handled_access_fs |= 1ULL << 14; // truncate
    }
    if (abi >= 5) {
        attributes.handled_access_fs |= 1ULL << 15; // ioctl on devices
    }
    const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes,
                                 offsetof(landlock_ruleset_attr, handled_access_fs) +
                                     sizeof(attributes.handled_access_fs),
                                 0);
    if (ruleset < 0) {
        return 0;
    }
    const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(static_cast<int>(ruleset));
    return restricted ? static_cast<int>(abi) : 0;
}

// What decoding needs: memory, reading its mapped input, the channel, shared memory files for
// the pixels, time, the processor count (asked by codec thread pools), threads (below) and
// signals to itself (abort). Everything else fails with EPERM, so that a
// library probing for an optional feature carries on without it.
constexpr long kAllowedCalls[] = {
    SYS_read,
    SYS_write,
    SYS_writev,
    SYS_pread64,
    SYS_lseek,
    SYS_close,
    SYS_fstat,
    SYS_newfstatat,
    SYS_mmap,
    SYS_munmap,
    SYS_mremap,
    SYS_mprotect,
    SYS_madvise,
    SYS_brk,
    SYS_futex,
    SYS_rt_sigreturn,
    SYS_rt_sigprocmask,
    SYS_rt_sigaction,
    SYS_sigaltstack,
    SYS_exit,
    SYS_exit_group,
    SYS_getpid,
    SYS_gettid,
    SYS_clock_gettime,
    SYS_clock_getres,
    SYS_gettimeofday,
    SYS_sendmsg,
    SYS_recvmsg,
    SYS_memfd_create,
    SYS_ftruncate,
    SYS_fcntl,
    SYS_getrandom,
    SYS_sched_yield,
    SYS_restart_syscall,
    SYS_sched_getaffinity,
    // What a new thread of a codec library's pool does for itself as it starts.
    SYS_set_robust_list,
    SYS_rseq,
};

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build (ORV_SANITIZE, address and undefined behaviour together) also lets the
// sanitizers' runtime work: it checks that memory is readable (for the dynamic type check of
// every virtual call) by writing it into a pipe, and without the pipe it reports every object
// as having an invalid vptr, which would hide the real reports.
constexpr std::array<long, 2> kSanitizerCalls{SYS_pipe, SYS_pipe2};
#else
constexpr std::array<long, 0> kSanitizerCalls{};
#endif

// clone may make threads only: sharing the address space, file table, signal handlers and
// thread group. A new process (fork, exec's preparations) is refused.
constexpr uint32_t kThreadCloneFlags =
    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;

// clone3 passes its flags in memory, out of the filter's sight: it answers "not implemented",
// and the C library creates the thread through clone instead.
void AddThreadRules(std::vector<sock_filter>& program) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 5));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    program.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kThreadCloneFlags));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThreadCloneFlags, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)));
    // The accumulator must hold the call number again for the rules that follow.
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
}

bool InstallSystemCallFilter() {
    const auto pid = static_cast<uint32_t>(getpid());
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    AddThreadRules(program);
    const auto allow = [&](long call) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    };
    for (const long call : kAllowedCalls) {
        allow(call);
    }
    for (const long call : kSanitizerCalls) {
        allow(call);
    }
    // Signals only to itself: tgkill with its own process id (abort raises SIGABRT so).
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_tgkill, 0, 3));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, pid, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

Hello ConfineDecoder(uint64_t memoryLimit) {
    Hello hello;
    if (CloseInheritedDescriptors()) {
        hello.protections |= kClosedDescriptors;
    }
    if (LimitMemory(memoryLimit)) {
        hello.protections |= kMemoryLimit;
        hello.memoryLimit = memoryLimit;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return hello;
    }
    hello.protections |= kNoNewPrivileges;
    hello.landlockAbi = RestrictFileSystem();
    if (hello.landlockAbi > 0) {
        hello.protections |= kLandlock;
    }
    if (InstallSystemCallFilter()) {
        hello.protections |= kSeccompFilter;
    }
    return hello;
}

std::string DescribeProtections(const Hello& hello) {
    std::string text = "decoder process";
    const auto add = [&](uint32_t bit, const std::string& name) {
        if ((hello.protections & bit) != 0) {
            text += ", " + name;
        }
    };
    add(kClosedDescriptors, "only its channel open");
    add(kMemoryLimit,
        "address space limited to " + std::to_string(hello.memoryLimit >> 20) + " MiB");
    add(kNoNewPrivileges, "no new privileges");
    add(kSeccompFilter, "seccomp system-call allow-list");
    add(kLandlock,
        "Landlock (ABI " + std::to_string(hello.landlockAbi) + ") denying all file access");
    if ((hello.protections & kSeccompFilter) == 0) {
        text += ", no seccomp filter (refused by this kernel)";
    }
    if ((hello.protections & kLandlock) == 0) {
        text += ", no Landlock (not offered by this kernel)";
    }
    return text;
}

} // namespace orv::sandbox
