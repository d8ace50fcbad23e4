# Corrections to the LV2 bundle's Turtle files, applied right after JUCE's generator writes them
# (juce_lv2_helper runs as the first post-build step of Orvane_LV2; these run after it).
#
# The maintainer's mailbox: the generator always writes `foaf:mbox <COMPANY_EMAIL>`. Halvex
# publishes no address, and an empty `<>` is a relative URI that hosts resolve to the bundle's own
# dsp.ttl, so the line is dropped. The generator has no switch to leave it out. Give the plug-in a
# COMPANY_EMAIL of the form "mailto:..." and this step no longer runs.
get_target_property(orvane_company_email Orvane JUCE_COMPANY_EMAIL)
if(NOT orvane_company_email)
    add_custom_command(TARGET Orvane_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DTURTLE=$<TARGET_FILE_DIR:Orvane_LV2>/dsp.ttl"
                -P "${CMAKE_CURRENT_LIST_DIR}/Lv2DropEmptyMailbox.cmake"
        VERBATIM)
endif()
