# JUCE 7.0.5 has a constructor template (AudioPluginInstance) whose body recent clang rejects
# when it parses it, although nothing instantiates it; parsing template bodies on use only, as
# the Windows compilers JUCE targets do, lets clang 20 and later build the framework unchanged
# (clang 22 says the option is deprecated in C++20 on every unit; it still works, and is needed).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>
        $<$<COMPILE_LANGUAGE:CXX>:-Wno-delayed-template-parsing-in-cxx20>)
endif()

# Whole-build sanitizers: every object, JUCE included, is instrumented, so the thread sanitizer sees
# JUCE's own synchronisation and the address sanitizer its allocations. A report needs frame
# pointers and line numbers, not full debug information, which would double the compile time.
if(ORVANE_SANITIZE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(orvane_line_tables -gline-tables-only)
    else()
        set(orvane_line_tables -g1)
    endif()
    set(orvane_sanitize_flags -fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer ${orvane_line_tables})
    if(ORVANE_SANITIZE MATCHES "undefined")
        list(APPEND orvane_sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${orvane_sanitize_flags})
    add_link_options(-fsanitize=${ORVANE_SANITIZE})
endif()

# Fuzzing builds put coverage counters into the shared-code library, which is all of source/ and the
# framework, so libFuzzer is guided through both (orvane_fuzz_coverage). The tests and tools around
# it, which no fuzzer runs, go without: the counters on every comparison cost a fifth of the
# checked suite's time.
function(orvane_fuzz_coverage target)
    if(ORVANE_BUILD_FUZZERS)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()
