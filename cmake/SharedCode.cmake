# Lets an executable use the shared-code library "Orvane" without compiling JUCE again: JUCE's
# modules are linked privately into it, so their include folders and definitions are re-exported
# here, the way JUCE's own plug-in wrappers do it (all but the library's fuzzing coverage).
function(orvane_link_shared_code target)
    target_link_libraries(${target} PRIVATE Orvane)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Orvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Orvane,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE
        $<FILTER:$<TARGET_PROPERTY:Orvane,COMPILE_OPTIONS>,EXCLUDE,^-fsanitize=fuzzer-no-link$>)
endfunction()
