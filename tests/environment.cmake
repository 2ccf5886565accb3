# Read by CTest before it runs a test: the environment every test here runs
# in, the unit tests, the end-to-end scripts and the fuzz runs alike.
#
# Mesa's on-disk shader cache is off.  With a warm cache, llvmpipe takes its
# shaders from disk, and on a machine of two cores a process that made a GL
# context then dies in LeakSanitizer's check at exit ("Tracer caught signal
# 11"); a cold cache, or none, never does.  The tests compile every shader
# afresh instead, which costs them nothing they measure.
set(ENV{MESA_SHADER_CACHE_DISABLE} true)
