// Placeholder until the shell exists: reports what it would start.
#include <cstdio>

int main() {
  std::puts("talvero: the program folder is ready; the main window is not built yet.");
  return 0;
}
