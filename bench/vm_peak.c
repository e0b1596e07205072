/* Benchmark - a library preloaded into a program that writes its peak virtual size (VmPeak) at exit. */
/* VM_PEAK_REPORT names the file it writes the number of kB to; without it nothing is written. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__attribute__((destructor)) static void ReportPeak(void) {
  const char* report = getenv("VM_PEAK_REPORT");
  if (!report) return;
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "VmPeak:", 7) == 0) kb = strtol(line + 7, NULL, 10);
  fclose(status);
  FILE* out = fopen(report, "w");
  if (!out) return;
  fprintf(out, "%ld\n", kb);
  fclose(out);
}
