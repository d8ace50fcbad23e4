# Compile through ccache when it is installed. Paths are rewritten relative to the folder above the
# checkout, so separate build folders and checkouts at the same depth share cache entries.
find_program(ORVANE_CCACHE ccache)
if(ORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    get_filename_component(orvane_ccache_base "${CMAKE_SOURCE_DIR}/.." ABSOLUTE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${orvane_ccache_base}
        CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
        ${ORVANE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
