# Assertions guard the invariants of the index, the markup scan and the checks: a broken one is a fault to
# stop at, in the tests, the sanitizer and fuzz builds, the browser build and the installed programs alike
# (they cost a few comparisons per line). The optimised build types define NDEBUG, which would compile them
# out; it is taken out of their flags here. FOLIANTA_ASSERTS=OFF leaves CMake's flags as they are.
option(FOLIANTA_ASSERTS "Keep assert() on in every build type" ON)
if(FOLIANTA_ASSERTS)
    foreach(lang C CXX)
        foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
            string(REGEX REPLACE "(^| )[-/]DNDEBUG( |$)" " " CMAKE_${lang}_FLAGS_${config}
                                 "${CMAKE_${lang}_FLAGS_${config}}")
        endforeach()
    endforeach()
endif()
