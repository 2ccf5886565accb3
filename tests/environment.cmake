# Read by CTest before it runs a test: the environment every test here runs
# in, the unit tests, the end-to-end scripts and the fuzz runs alike.
#
# LeakSanitizer scans each thread's blocks of dynamic thread-local storage
# for pointers, and it learns where they lie by intercepting
# __tls_get_addr.  With the thread-local variables of Mesa's driver, which
# is loaded at run time, it records a block at a nonsense address, and its
# check at exit then dies on it ("Tracer caught signal 11 ... LeakSanitizer
# has encountered a fatal error") after every assertion has passed: always
# on a machine of two cores in some tests, and in others with a warm shader
# cache.  Without the interception those blocks are not scanned: a leak is
# still found, and memory reachable only from them would be reported rather
# than hidden.
set(ENV{LSAN_OPTIONS} "intercept_tls_get_addr=0")
# Mesa's on-disk shader cache is off, so that what a test draws never
# depends on what an earlier run left in ~/.cache.
set(ENV{MESA_SHADER_CACHE_DISABLE} true)
# No test reads or writes the user's own settings: the programs keep
# theirs under XDG_CONFIG_HOME, here a folder of the build tree emptied each
# time CTest starts.  The tests that keep settings use a fresh folder of
# their own (the shell tests a temporary one, each end-to-end session one in
# its output folder), so that every test starts from the start-up values.
if(ORVEX_TEST_SETTINGS_HOME)
  file(REMOVE_RECURSE "${ORVEX_TEST_SETTINGS_HOME}")
  set(ENV{XDG_CONFIG_HOME} "${ORVEX_TEST_SETTINGS_HOME}")
endif()
