// The program directory and running a program into a file, as the command interpreter's
// "program > file" does, but without a shell.
#include "platform/pc/pc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/pc/signal_hold.h"

#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

namespace {

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void exec_child(const std::string& program, int out_fd, int report_fd) {
    if (::dup2(out_fd, STDOUT_FILENO) < 0) {
        const int e = errno;
        (void)!::write(report_fd, &e, sizeof e);
        ::_exit(127);
    }
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    const int e = errno;
    (void)!::write(report_fd, &e, sizeof e);
    ::_exit(127);
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// A new file in the folder of name, with the mode a redirection gives a new file; false
// when the folder cannot take one.
bool new_file_beside(const std::string& name, temporary_file& file) {
    if (!file.create_beside(name)) return false;
    ::fchmod(file.fd(), new_file_mode());
    return true;
}

// A folder that takes no new file: the existing file itself, emptied, if it is a regular
// file and no link.
unique_fd existing_plain_file(const std::string& name) {
    struct stat st {};
    unique_fd fd = open_regular_file(name, O_WRONLY | O_NOFOLLOW, st);
    if (fd.valid() && ::ftruncate(fd.get(), 0) != 0) fd.reset();
    return fd;
}

}  // namespace

std::string dos_program_dir() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

int dos_run_to_file(const std::string& program, const std::string& outfile) {
    // A signal waits for the program to end, so that the new file never stays behind under
    // its temporary name.
    const signal_hold_scope file_whole;
    // The file is made first, as the redirection makes it, whether or not the program runs:
    // a new file that takes the name when the program has ended, so that a link (or a FIFO,
    // or a device) of that name is replaced, never written through.
    // The new file's name is removed on every way out before it takes the report's.
    temporary_file temp;
    unique_fd out;
    if (new_file_beside(outfile, temp)) out = temp.release_fd();
    else out = existing_plain_file(outfile);
    if (out.get() < 0) return -1;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    unique_fd report_read(report[0]);
    unique_fd report_write(report[1]);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) exec_child(program, out.get(), report_write.get());
    report_write.reset();
    out.reset();
    int exec_errno = 0;
    ssize_t got;
    do got = ::read(report_read.get(), &exec_errno, sizeof exec_errno);
    while (got < 0 && errno == EINTR);
    const int status = wait_for(pid);
    if (temp.exists() && !temp.rename_to(outfile)) return -1;
    return got > 0 ? -1 : status;
}
