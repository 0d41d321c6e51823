# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes the release tarball.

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
