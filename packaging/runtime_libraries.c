/* Never run: linked against the libraries that zorv loads only when it needs
   them (libcurl for server requests, libcrypto for certificates), so that
   dpkg-shlibdeps finds the packages that hold them and the Debian package of
   zorv depends on them like on the libraries it links. */
int main(void) { return 0; }
