// The main of every test executable. Under the leak checker it checks for
// leaks right after the tests, while the GL driver's worker threads are idle,
// and then ends the process: the checker's usual run at exit can meet those
// threads being torn down by the driver's own exit handlers, and its tracer
// then crashes (a failure of the checker, not of the tests). Nothing is lost:
// the results are written and the streams flushed first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PASTIME_LEAK_CHECK 1
#endif
#endif
#if !defined(PASTIME_LEAK_CHECK) && defined(__SANITIZE_ADDRESS__)
#define PASTIME_LEAK_CHECK 1
#endif

#ifdef PASTIME_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  int rc = RUN_ALL_TESTS();
#ifdef PASTIME_LEAK_CHECK
  std::fflush(nullptr);
  __lsan_do_leak_check();  // ends the process itself when it finds a leak
  std::fflush(nullptr);
  std::_Exit(rc);
#else
  return rc;
#endif
}
