# Benchmarks print figures; they are never part of the pass/fail test run.
find_package(benchmark REQUIRED)
add_subdirectory(benchmarks)
