# SPDX-License-Identifier: MIT
# The manual page's footer holds the whole version, with its date apart,
# at 80 columns and at the 78 that man gives an 80-column terminal, as man
# renders the page and as the Windows zip's zarn-starts.txt does: for the
# release's short version, for a development version and for a longer form
# of about 60 characters. No footer carries a backspace (one part printed
# over another), nor does any of the zip's text, whose bold and underlined
# letters are plain; and no footer line is wider than the line.
#   cmake -DZARN_PAGE=doc/zarn-starts.1 -DZARN_GROFF=groff -DZARN_WORK=DIR
#         "-DZARN_TEXT_OPTIONS=the zip's groff options" -P man_page_footer.cmake
cmake_minimum_required(VERSION 3.25)
set(ZARN_VERSION_DATE 2026-12-25)
separate_arguments(text_options UNIX_COMMAND "${ZARN_TEXT_OPTIONS}")
file(MAKE_DIRECTORY "${ZARN_WORK}")
set(failures 0)

# Each case: the version, and the footer's lines (1: the source, the date
# and the page's name side by side; 2: the source alone, then the others).
set(cases
    "1.0.0|1"
    "1.0.0+git20261225.204920|2"
    "1.0.0+git20261225.204920.12345.gabcdef1234567890abcdef0123456|2")
# Each rendering: its name, its line's width, where a backspace may stand
# (footer: in no footer; text: nowhere), and groff's options.
set(renderings
    "man-utf8-80|80|footer|-t -man -Tutf8 -rLL=80n"
    "man-utf8-78|78|footer|-t -man -Tutf8 -rLL=78n"
    "man-ascii-80|80|footer|-t -man -Tascii -rLL=80n"
    "zip-text|78|text|${ZARN_TEXT_OPTIONS}"
    "zip-text-80|80|text|${ZARN_TEXT_OPTIONS} -rLL=80n")

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 ZARN_VERSION)
    list(GET case 1 footer_lines)
    string(REGEX REPLACE "[.+]" "\\\\\\0" version_pattern "${ZARN_VERSION}")
    set(page "${ZARN_WORK}/${ZARN_VERSION}.1")
    configure_file("${ZARN_PAGE}" "${page}" @ONLY)
    foreach(rendering IN LISTS renderings)
        string(REPLACE "|" ";" rendering "${rendering}")
        list(GET rendering 0 name)
        list(GET rendering 1 width)
        list(GET rendering 2 no_backspace_in)
        list(GET rendering 3 options)
        separate_arguments(options UNIX_COMMAND "${options}")
        set(what "${name}, version ${ZARN_VERSION}")
        execute_process(COMMAND "${ZARN_GROFF}" ${options} "${page}"
            RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
        if(NOT status EQUAL 0 OR errors)
            message(SEND_ERROR "${what}: groff ended with status ${status}: ${errors}")
            math(EXPR failures "${failures} + 1")
            continue()
        endif()
        # The footer: the page's last lines, after the blank lines before it.
        string(REGEX REPLACE "\n+$" "" text "${text}")
        string(REGEX MATCH "\n\n([^\n]+(\n[^\n]+)*)$" footer "${text}")
        set(footer "${CMAKE_MATCH_1}")
        string(ASCII 8 backspace)
        set(checked "${footer}")
        if(no_backspace_in STREQUAL "text")
            set(checked "${text}")
        endif()
        string(FIND "${checked}" "${backspace}" at)
        if(NOT at EQUAL -1)
            message(SEND_ERROR "${what}: its ${no_backspace_in} carries a backspace (at byte ${at})")
            math(EXPR failures "${failures} + 1")
        endif()
        if(footer_lines EQUAL 1)
            set(pattern "^zarn-starts ${version_pattern}  +${ZARN_VERSION_DATE}  +ZARN-STARTS\\(1\\)$")
        else()
            set(pattern "^zarn-starts ${version_pattern}\n +${ZARN_VERSION_DATE}  +ZARN-STARTS\\(1\\)$")
        endif()
        if(NOT footer MATCHES "${pattern}")
            message(SEND_ERROR "${what}: the footer is\n${footer}\nnot ${footer_lines} line(s) "
                               "holding 'zarn-starts ${ZARN_VERSION}', then ${ZARN_VERSION_DATE} and "
                               "ZARN-STARTS(1), each apart")
            math(EXPR failures "${failures} + 1")
        endif()
        string(REPLACE "\n" ";" lines "${footer}")
        foreach(line IN LISTS lines)
            string(LENGTH "${line}" length)
            if(length GREATER width)
                message(SEND_ERROR "${what}: a footer line of ${length} columns, wider than ${width}: ${line}")
                math(EXPR failures "${failures} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} footer check(s) failed")
endif()
list(LENGTH cases case_count)
list(LENGTH renderings rendering_count)
message(STATUS "the footer holds the whole version in ${case_count} versions x ${rendering_count} renderings")
