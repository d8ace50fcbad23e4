# Whole-build sanitizers: every object, JUCE included, is instrumented, so the thread sanitizer sees
# JUCE's own synchronisation and the address sanitizer its allocations.
if(ORVANE_SANITIZE)
    set(orvane_sanitize_flags -fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer -g)
    if(ORVANE_SANITIZE MATCHES "undefined")
        list(APPEND orvane_sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${orvane_sanitize_flags})
    add_link_options(-fsanitize=${ORVANE_SANITIZE})
endif()
