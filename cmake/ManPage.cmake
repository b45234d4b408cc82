# Writes a man page for a program from its --help text. Run as a script:
#   cmake -DPROGRAM=path -DNAME=marrowbeat -DSUMMARY="..." -DVERSION=x -DOUT=file -P ManPage.cmake
# EMULATOR (a list) runs a program built for another processor.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result
                ERROR_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()
# troff treats a leading dot or quote as a request and backslashes as escapes.
string(REPLACE "\\" "\\\\" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" upper)
file(WRITE ${OUT}
".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n"
".SH NAME\n${NAME} \\- ${SUMMARY}\n"
".SH SYNOPSIS\n.B ${NAME}\n[\\fIOPTIONS\\fR]\n"
".SH DESCRIPTION\nThe text below is what\n.B ${NAME} --help\nprints.\n"
".PP\n.nf\n${help}.fi\n"
".SH SEE ALSO\nThe README, installed as\n.I share/doc/marrowbeat/README.md\nunder the prefix the game is installed in.\n")
