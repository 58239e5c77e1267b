// Stands in for the program in the installer tests. Writes the command line
// it was started with, without its own path, to the file that VURN_PROBE_OUT
// names (appending one line per start); with --linger as the first argument
// it then keeps running, holding its file, for three seconds.
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const wchar_t* skip_program_path(const wchar_t* line) {
  if (*line == L'"') {
    line = wcschr(line + 1, L'"');
    line = line ? line + 1 : L"";
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

int main(void) {
  const wchar_t* args = skip_program_path(GetCommandLineW());
  wchar_t out_path[MAX_PATH];
  if (GetEnvironmentVariableW(L"VURN_PROBE_OUT", out_path, MAX_PATH) == 0) return 2;
  char utf8[8192];
  int n = WideCharToMultiByte(CP_UTF8, 0, args, -1, utf8, sizeof utf8, NULL, NULL);
  if (n == 0) return 3;
  FILE* out = _wfopen(out_path, L"ab");
  if (!out) return 4;
  fprintf(out, "%s\n", utf8);
  fclose(out);
  if (wcsncmp(args, L"--linger", 8) == 0) Sleep(3000);
  return 0;
}
