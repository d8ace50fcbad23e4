# cmake -DTURTLE=<bundle>/dsp.ttl -P Lv2DropEmptyMailbox.cmake
# Removes the maintainer's empty mailbox (`foaf:mbox <> ;`) that JUCE's LV2 generator writes when
# the plug-in has no company email (see Lv2Metadata.cmake). Fails when the generated text no longer
# has that line, so a changed generator is noticed rather than silently left alone.
if(NOT TURTLE OR NOT EXISTS "${TURTLE}")
    message(FATAL_ERROR "Lv2DropEmptyMailbox: no Turtle file given (-DTURTLE=...)")
endif()

file(READ "${TURTLE}" turtle)
string(REGEX REPLACE "[ \t]*foaf:mbox <> ;\r?\n" "" corrected "${turtle}")
if(corrected STREQUAL turtle)
    message(FATAL_ERROR "Lv2DropEmptyMailbox: ${TURTLE} has no empty foaf:mbox line; "
                        "the LV2 generator's output changed, review cmake/Lv2Metadata.cmake")
endif()
file(WRITE "${TURTLE}" "${corrected}")
