# Fixes of ours to Debian's JUCE, kept as patch files in cmake/patches/ and applied at configure
# time. A patched module is copied into the build folder, its patched sources are rewritten there,
# and the module's target compiles its unit from the copy; every target that links the module
# (the shared-code library and the test programs that build JUCE themselves) gets the patched
# unit. Patches change module sources (.cpp), never headers: all other units keep including the
# packaged headers, and the copy's headers are the same files, so every unit sees the same classes.
#
#   orvane_patch_framework_module(MODULE PATCH)
#
# PATCH holds a description, then a unified diff with paths relative to the modules folder (a/ and
# b/ prefixes) against the files with LF line ends. It must apply exactly (no fuzz), or the
# configure stops. ORVANE_PATCHED_FRAMEWORK_UNITS lists the copied module units, which cannot take
# a precompiled header (they define configuration macros before their headers).
#
# Include after find_package(JUCE) and before cmake/PrecompiledHeaders.cmake.

find_program(ORVANE_PATCH patch)
if(NOT ORVANE_PATCH)
    message(FATAL_ERROR "The framework patches need GNU patch: run scripts/setup.sh first")
endif()

set(ORVANE_PATCHED_FRAMEWORK_DIR "${CMAKE_BINARY_DIR}/patched-framework")
set(ORVANE_PATCHED_FRAMEWORK_UNITS "")

function(orvane_patch_framework_module module patch)
    set(original "${JUCE_MODULES_DIR}/${module}")
    set(copy "${ORVANE_PATCHED_FRAMEWORK_DIR}/${module}")
    set(work "${ORVANE_PATCHED_FRAMEWORK_DIR}/work-${module}")
    # A new patch, or a new JUCE package (which rewrites every file of the module), configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}" "${original}/${module}.h")

    # The files the patch changes.
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM targets REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1")
    if(NOT targets)
        message(FATAL_ERROR "${patch} changes no file")
    endif()

    # Patched in a scratch folder from the packaged files, line ends made LF.
    file(REMOVE_RECURSE "${work}")
    foreach(target IN LISTS targets)
        if(NOT target MATCHES "^${module}/.*\\.(cpp|c|mm)$")
            message(FATAL_ERROR "${patch} changes ${target}: only sources of ${module} may be patched")
        endif()
        if(NOT EXISTS "${JUCE_MODULES_DIR}/${target}")
            message(FATAL_ERROR "${patch} changes ${target}, which Debian's JUCE does not have")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${target}")
        file(READ "${JUCE_MODULES_DIR}/${target}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${work}/${target}" "${text}")
    endforeach()
    execute_process(
        COMMAND "${ORVANE_PATCH}" --batch --silent --fuzz=0 --no-backup-if-mismatch --reject-file=-
                -p1 -d "${work}" -i "${patch}"
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE report
        ERROR_VARIABLE report)
    if(failed)
        message(FATAL_ERROR "${patch} does not apply to Debian's JUCE in ${JUCE_MODULES_DIR}:\n${report}"
            "The packaged module has changed: bring the patch up to date with it.")
    endif()

    # The copy follows the packaged module (unchanged files are skipped by their times); a patched
    # file is rewritten only when its text changes, so a configure compiles nothing again.
    set(excluded "")
    foreach(target IN LISTS targets)
        string(REPLACE "." "\\." pattern "${JUCE_MODULES_DIR}/${target}")
        list(APPEND excluded REGEX "^${pattern}$" EXCLUDE)
    endforeach()
    file(COPY "${original}" DESTINATION "${ORVANE_PATCHED_FRAMEWORK_DIR}" ${excluded})
    foreach(target IN LISTS targets)
        get_filename_component(folder "${ORVANE_PATCHED_FRAMEWORK_DIR}/${target}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${work}/${target}" "${ORVANE_PATCHED_FRAMEWORK_DIR}/${target}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${work}")

    # The module's target compiles the copy's unit instead of the packaged one.
    foreach(property INTERFACE_SOURCES INTERFACE_JUCE_MODULE_SOURCES)
        get_target_property(units ${module} ${property})
        if(units)
            list(TRANSFORM units REPLACE "^${original}/" "${copy}/")
            set_target_properties(${module} PROPERTIES ${property} "${units}")
        endif()
    endforeach()
    get_target_property(units ${module} INTERFACE_SOURCES)
    list(FILTER units INCLUDE REGEX "^${copy}/")
    if(NOT units)
        message(FATAL_ERROR "The target ${module} compiles no unit from ${copy}")
    endif()
    set(ORVANE_PATCHED_FRAMEWORK_UNITS ${ORVANE_PATCHED_FRAMEWORK_UNITS} ${units} PARENT_SCOPE)
endfunction()

# Idle windows slow their vertical-blank timer down instead of ticking at the display's rate.
orvane_patch_framework_module(juce_gui_basics "${CMAKE_CURRENT_LIST_DIR}/patches/juce_gui_basics-idle-vblank.patch")
