# A test that needs a program which is not installed: fails, naming the
# Debian package to install.
#   cmake -DPROGRAM=python3 -DPACKAGE=python3 -P missing_program.cmake
message(FATAL_ERROR "${PROGRAM} is not installed: these tests need the Debian package "
                    "${PACKAGE} (apt-get install ${PACKAGE})")
