/* Benchmark baseline - the least any reader does: the whole file read into one buffer, every byte touched. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_and_sum FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    perror(argv[1]);
    return 1;
  }
  size_t size = (size_t)info.st_size;
  unsigned char* buffer = malloc(size > 0 ? size : 1);
  if (!buffer) {
    fprintf(stderr, "%s: out of memory\n", argv[1]);
    return 1;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t got = read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      perror(argv[1]);
      return 1;
    }
    if (got == 0) break; /* the file shrank since fstat */
    done += (size_t)got;
  }
  close(fd);

  /* Printed, so that the summing cannot be optimised away. */
  uint64_t sum = 0;
  for (size_t i = 0; i < done; ++i) sum += buffer[i];
  printf("%llu\n", (unsigned long long)sum);
  free(buffer);
  return 0;
}
