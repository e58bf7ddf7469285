/* The floor for writing a render: the same number of bytes in 1 MiB pieces into a new
 * file, flushed to the disk, with no sound made.
 *   write_floor BYTES FILE */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: write_floor BYTES FILE\n");
    return 2;
  }
  long long left = atoll(argv[1]);
  const size_t piece = (size_t)1 << 20;
  char* buffer = malloc(piece);
  if (!buffer) return 1;
  memset(buffer, 0x55, piece);
  const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    perror(argv[2]);
    return 1;
  }
  while (left > 0) {
    const size_t n = left < (long long)piece ? (size_t)left : piece;
    if (write(fd, buffer, n) != (ssize_t)n) {
      perror(argv[2]);
      return 1;
    }
    left -= (long long)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    perror(argv[2]);
    return 1;
  }
  free(buffer);
  return 0;
}
