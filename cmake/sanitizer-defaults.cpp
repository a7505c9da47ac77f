// Linked into the programs that are not core programs when the core is built under the sanitizers:
// the run-time reads these before ASAN_OPTIONS, so a run by hand ends without a leak report for the
// memory Qt and the desktop libraries keep until exit, while an explicit ASAN_OPTIONS still rules.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
