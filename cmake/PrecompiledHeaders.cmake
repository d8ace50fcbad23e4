# Precompiled framework headers. Almost every unit of ours includes JUCE's module headers, about
# 140,000 lines that took most of each compile; precompiled, they are parsed once per build.
#
#   orvane_precompile_framework_headers(TARGET [TESTS] [ALONE])
#
# Units of TARGET start from JUCE's headers (and, with TESTS, GoogleTest's and GoogleMock's)
# already parsed. A precompiled header serves only compiles with the same flags: among the targets
# that use the shared code (orvane_link_shared_code), the library itself (position-independent,
# hidden symbols), our other static libraries (position-independent) and executables
# (position-independent executable) each need their own. The first target of each kind builds the
# header; the others of that kind reuse it. A target with a framework build of its own (ALONE) has
# a header of its own.
#
# JUCE's own module units (juce_core.cpp ...) define configuration macros before they include
# their headers, so they are compiled as they are, without a precompiled header; so are the
# patched copies of them (cmake/FrameworkPatches.cmake).

set(ORVANE_FRAMEWORK_HEADERS
    "$<$<COMPILE_LANGUAGE:CXX>:<juce_audio_processors/juce_audio_processors.h>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<juce_dsp/juce_dsp.h>>")
set(ORVANE_TEST_FRAMEWORK_HEADERS
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h>>")

file(GLOB orvane_juce_module_units
    "${JUCE_MODULES_DIR}/*/*.cpp"
    "${JUCE_MODULES_DIR}/*/*.c")
list(APPEND orvane_juce_module_units ${ORVANE_PATCHED_FRAMEWORK_UNITS})

function(orvane_precompile_framework_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 pch "TESTS;ALONE" "" "")

    get_target_property(type ${target} TYPE)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(NOT visibility)
        set(visibility default)
    endif()
    set(kind "${type}-${visibility}")
    set(headers ${ORVANE_FRAMEWORK_HEADERS})
    if(pch_TESTS)
        string(APPEND kind "-tests")
        list(APPEND headers ${ORVANE_TEST_FRAMEWORK_HEADERS})
    endif()

    set_source_files_properties(${orvane_juce_module_units} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

    # clang stamps a precompiled header with the time it was made, which defeats the compiler cache.
    # (CMake adds -Winvalid-pch: gcc says so when flags make a precompiled header unusable.)
    target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")

    if(pch_ALONE)
        set(kind ${target})
    endif()
    get_property(owner GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${headers})
        set_property(GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind} ${target})
    endif()
endfunction()
