// Video and font drivers that SDL loads at run time keep allocations until the process exits. Under the
// sanitizers that would fail every window test, so this binary alone turns leak checking off; the
// rest of the suite keeps it.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
