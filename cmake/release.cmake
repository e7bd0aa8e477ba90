# What makes the release files (DOVRIN.ZIP, the Windows zip, the .deb) the same bytes whoever
# builds them, wherever and whenever: every date in them is the commit's, and nothing of the
# builder (user, umask, time zone, file times) reaches them.

# DOVRIN_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH when the environment sets it, as Debian's tools
# do; else the time of the commit checked out; else, in sources without git, the date of the
# package's changelog entry.
function(dovrin_changelog_epoch changelog result)
    file(STRINGS ${changelog} trailer REGEX "^ -- .*  ")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT trailer MATCHES
       ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
        message(FATAL_ERROR "No date in the trailer line of ${changelog}")
    endif()
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    set(year ${CMAKE_MATCH_3})
    # Days since 1970-01-01 of a date from 1970 on, counting years from March so that the
    # leap day comes last.
    if(month LESS 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 10")
    else()
        math(EXPR month "${month} - 2")
    endif()
    math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 \
        + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
    math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
    math(EXPR epoch "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 \
        + ${CMAKE_MATCH_6} - (${CMAKE_MATCH_7}${offset})")
    set(${result} ${epoch} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(DOVRIN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git) # not the commit of a checkout around a copy
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        OUTPUT_VARIABLE DOVRIN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT DOVRIN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    dovrin_changelog_epoch(${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog.in DOVRIN_SOURCE_DATE_EPOCH)
endif()
if(NOT DOVRIN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: ${DOVRIN_SOURCE_DATE_EPOCH}")
endif()

# dovrin_zip(ZIP TARGET FILE...): the custom target TARGET, in ALL, makes ZIP in the build
# directory from FILEs of the build directory, stored in that order. `cmake -E tar` cannot
# serve here: its zips carry the builder's uid and gid and each file's access and change
# times. Info-ZIP's -X leaves all of those out; the files are copied, given the commit's time
# and one mode, and zipped in UTC, since a zip's own date is local time.
function(dovrin_zip zip target)
    find_program(DOVRIN_ZIP_PROGRAM zip REQUIRED)
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}.files)
    set(sources "")
    set(names "")
    foreach(file IN LISTS ARGN)
        list(APPEND sources ${CMAKE_CURRENT_BINARY_DIR}/${file})
        get_filename_component(name ${file} NAME)
        list(APPEND names ${name})
    endforeach()
    add_custom_command(OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${stage}
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage} chmod 0644 ${names}
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage} touch -d @${DOVRIN_SOURCE_DATE_EPOCH} ${names}
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP
            TZ=UTC0 ${DOVRIN_ZIP_PROGRAM} -X -9 -q ${CMAKE_CURRENT_BINARY_DIR}/${zip} ${names}
        DEPENDS ${sources}
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${zip})
endfunction()
