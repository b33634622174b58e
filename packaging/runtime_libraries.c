/* Never run: linked against libraries that zorv loads only when it needs
   them, so that dpkg-shlibdeps finds the packages that hold them and the
   Debian package of zorv names them like the libraries it links. */
int main(void) { return 0; }
