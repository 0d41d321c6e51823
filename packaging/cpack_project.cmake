# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes each package.

# The release tarball from a git checkout: the tracked files alone, copied as they are in the work tree.
if(CPACK_INSTALLED_DIRECTORIES AND EXISTS "${CPACK_TILEROOTS_SOURCE_DIR}/.git")
    find_program(GIT git REQUIRED)
    execute_process(COMMAND "${GIT}" -C "${CPACK_TILEROOTS_SOURCE_DIR}" -c core.quotePath=false ls-files
                    OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE ";" "\\;" tracked "${tracked}")
    string(REPLACE "\n" ";" tracked "${tracked}")
    file(REMOVE_RECURSE "${CPACK_TILEROOTS_STAGING_DIR}")
    foreach(path IN LISTS tracked)
        if(path AND EXISTS "${CPACK_TILEROOTS_SOURCE_DIR}/${path}")  # a file deleted but not yet committed is left out
            get_filename_component(folder "${path}" DIRECTORY)
            file(COPY "${CPACK_TILEROOTS_SOURCE_DIR}/${path}" DESTINATION "${CPACK_TILEROOTS_STAGING_DIR}/${folder}")
        endif()
    endforeach()
    set(CPACK_INSTALLED_DIRECTORIES "${CPACK_TILEROOTS_STAGING_DIR};/")
    set(CPACK_IGNORE_FILES "")
endif()

# The Debian package's maintainer is the CMake setting
# TILEROOTS_MAINTAINER, else DEBFULLNAME and DEBEMAIL from the environment, as Debian's own tools
# take them (DEBEMAIL may also hold "Name <address>" alone); with none, no package is made.
if(CPACK_GENERATOR STREQUAL "DEB")
    if(CPACK_TILEROOTS_MAINTAINER)
        set(maintainer "${CPACK_TILEROOTS_MAINTAINER}")
    elseif("$ENV{DEBEMAIL}" MATCHES "^[^<>]+ <[^<>]+>$")
        set(maintainer "$ENV{DEBEMAIL}")
    elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
        set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
    else()
        # The leading blank keeps the message on one line.
        message(FATAL_ERROR " No maintainer for the Debian package: set DEBFULLNAME and DEBEMAIL, "
                            "or the CMake setting TILEROOTS_MAINTAINER to \"Name <address>\".")
    endif()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
    set(CPACK_CUSTOM_INSTALL_VARIABLES "TILEROOTS_DEBIAN_PACKAGE=ON" "TILEROOTS_DEBIAN_MAINTAINER=${maintainer}")
endif()
