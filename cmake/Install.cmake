# What `cmake --install` puts where, as a Linux user expects to find an audio plug-in:
#   lib/vst3/Orvane.vst3, lib/lv2/Orvane.lv2     the plug-in bundles (the folders hosts scan)
#   bin/orvane, bin/orvane-render               the standalone application and the offline renderer
#   share/applications, share/icons/hicolor     the standalone's desktop entry and icon
#   share/man/man1                               manual pages
#   share/doc/orvane                             copyright and the typefaces' licences
# The bundles go to lib/, not to the multiarch library folder: that is where hosts look for them.
include(GNUInstallDirs)

set(ORVANE_INSTALL_VST3_DIR "lib/vst3")
set(ORVANE_INSTALL_LV2_DIR "lib/lv2")
set(ORVANE_STANDALONE_COMMAND "orvane")

# Shared objects are stripped with `cmake --install --strip` and in the package; the plug-in
# binaries are installed as targets for that reason, the rest of each bundle as files.
set(orvane_vst3_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Orvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
install(DIRECTORY "${orvane_vst3_bundle}" DESTINATION "${ORVANE_INSTALL_VST3_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    PATTERN "*.so" EXCLUDE)
install(TARGETS Orvane_VST3
    LIBRARY DESTINATION "${ORVANE_INSTALL_VST3_DIR}/Orvane.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(orvane_lv2_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Orvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
install(DIRECTORY "${orvane_lv2_bundle}" DESTINATION "${ORVANE_INSTALL_LV2_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    PATTERN "*.so" EXCLUDE)
install(TARGETS Orvane_LV2
    LIBRARY DESTINATION "${ORVANE_INSTALL_LV2_DIR}/Orvane.lv2"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The standalone keeps its product name in the build folder; installed, it is a lower-case command.
install(PROGRAMS "$<TARGET_FILE:Orvane_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
    RENAME "${ORVANE_STANDALONE_COMMAND}")
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${ORVANE_STANDALONE_COMMAND}\")
    endif()")
# orvane-render installs itself (tools/orvane-render).

# Desktop entry and icon: the hand-drawn SVG, plus PNGs rendered from it for the usual sizes.
find_program(ORVANE_RSVG_CONVERT rsvg-convert)
if(NOT ORVANE_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: run scripts/setup.sh (librsvg2-bin renders the icon).")
endif()
set(orvane_icon_svg "${PROJECT_SOURCE_DIR}/assets/icons/orvane.svg")
set(orvane_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
    set(png "${PROJECT_BINARY_DIR}/icons/${size}x${size}/orvane.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/icons/${size}x${size}"
        COMMAND "${ORVANE_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${orvane_icon_svg}"
        DEPENDS "${orvane_icon_svg}"
        COMMENT "Rendering the ${size} px icon"
        VERBATIM)
    list(APPEND orvane_icon_pngs "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${orvane_icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PROJECT_SOURCE_DIR}/assets/desktop/orvane.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# Manual pages carry the project's version and are compressed, as Debian keeps them.
set(orvane_man_pages)
foreach(page orvane orvane-render)
    set(source "${PROJECT_SOURCE_DIR}/assets/man/${page}.1")
    set(versioned "${PROJECT_BINARY_DIR}/man/${page}.1")
    configure_file("${source}" "${versioned}" @ONLY)
    add_custom_command(OUTPUT "${versioned}.gz"
        COMMAND gzip -9 --no-name --force --keep "${versioned}"
        DEPENDS "${versioned}"
        VERBATIM)
    list(APPEND orvane_man_pages "${versioned}.gz")
    install(FILES "${versioned}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

add_custom_target(orvane_desktop_files ALL DEPENDS ${orvane_icon_pngs} ${orvane_man_pages})

get_property(orvane_font_licences GLOBAL PROPERTY ORVANE_FONT_LICENCES)
install(FILES "${PROJECT_SOURCE_DIR}/assets/copyright" ${orvane_font_licences}
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orvane")

# Everything the rules install. Installing and packaging do not build (scripts/package.sh builds
# this target first), so a package never waits for the tests and benchmarks to compile.
add_custom_target(orvane_installables)
add_dependencies(orvane_installables
    Orvane_VST3 Orvane_LV2 Orvane_Standalone orvane-render orvane_desktop_files)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
