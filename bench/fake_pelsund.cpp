// The least a geocoder can do: write one fixed answer into a new PELSUND.SNG and end. Its
// arguments are not looked at.
//
// An old answer is removed rather than cut to length 0: ext4 forces the data of a file that
// was cut to 0 and written again to disk at close, and the bare start-and-wait loop would pay
// for that flush on every call while a run, which removes the answer before each call, does
// not.
#include <fcntl.h>
#include <unistd.h>

int main() {
  static const char answer[] = "200,8,52.520008,13.404954\r\n";
  unlink("PELSUND.SNG");
  const int fd = open("PELSUND.SNG", O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return 1;
  const bool written = write(fd, answer, sizeof answer - 1) == sizeof answer - 1;
  return close(fd) == 0 && written ? 0 : 1;
}
