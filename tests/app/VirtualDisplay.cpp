#include "VirtualDisplay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace test_support {

namespace {

struct Xvfb {
  pid_t pid = -1;
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

Xvfb& server() {
  static Xvfb s;
  return s;
}

}  // namespace

// The GL driver is loaded when a window opens and unloaded when the last one closes; what it
// keeps allocated is then reported by the leak checker against an unknown module, which no
// suppression can name. Keeping the driver's libraries loaded for the whole test process lets the
// reports name them, so the suppressions of the system libraries apply.
void keepDriverLoaded() {
  for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

bool ensureDisplay(std::string& why) {
  static bool ready = false;
  if (ready) return true;
  keepDriverLoaded();
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0' && std::getenv("PASSO_TEST_OWN_XVFB") == nullptr) {
    ready = true;
    return true;
  }
  // Xvfb picks a free display number and writes it to the pipe it is given.
  int fds[2];
  if (pipe(fds) != 0) {
    why = "pipe: " + std::string(std::strerror(errno));
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    why = "fork: " + std::string(std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1600x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  server().pid = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    why = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  // Mesa's software rasteriser: the same picture on every machine.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ready = true;
  return true;
}

}  // namespace test_support
