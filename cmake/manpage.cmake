# cmake -DPROGRAM=... -DHELP_ARGS=... -DNAME=... -DSECTION=... -DSUMMARY=... -DVERSION=... -DOUT=... -P manpage.cmake
# A manual page made from what the program prints about its own use, so the two never drift apart.
separate_arguments(args UNIX_COMMAND "${HELP_ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
set(text "${out}${err}")
if(NOT text MATCHES "usage:")
  message(FATAL_ERROR "${PROGRAM} ${HELP_ARGS} printed no usage text")
endif()
# roff: backslashes are escapes, and a line that starts with a dot or quote is a request.
string(REPLACE "\\" "\\e" text "${text}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT} ".TH ${title} ${SECTION} \"\" \"${VERSION}\"\n"
  ".SH NAME\n${NAME} \\- ${SUMMARY}\n"
  ".SH SYNOPSIS\n.nf\n${text}.fi\n"
  ".SH SEE ALSO\n/usr/share/doc/fogbound\n")
