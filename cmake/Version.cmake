# The one place of the version and its release date. project() takes the
# version from here; the window's about line and --version, kudrnej --version
# (through the generated version.h, target roz::version), the Debian package,
# the AppStream metainfo and the manual pages all read these two.
set(ROZ_VERSION "0.3.0")
set(ROZ_RELEASE_DATE "2009-09-27")  # ISO 8601; the about line shows 27.09.2009
