// Runs a check as an ordinary user. Root reads and writes anything, so a test of what happens
// when a file may not be read would prove nothing under root (as CI runs): there the check runs
// in a child process as "nobody". The check returns 0 when all is as expected, else a code that
// says which expectation failed; that code is what this returns (or -1 when the child failed).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sky::testing_support {

inline constexpr uid_t kNobody = 65534;

inline int RunUnprivileged(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sky::testing_support
