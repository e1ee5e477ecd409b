// Stands in for the web browser: record_url <log file> <address> appends the
// address it was asked to open to the log, one a line.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::FILE* log = std::fopen(argv[1], "ab");
  if (!log) return 1;
  std::fprintf(log, "%s\n", argv[2]);
  std::fclose(log);
  return 0;
}
