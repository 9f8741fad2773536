// Linked into axt-cli in the sanitizer build only. Pango's font map and fontconfig's
// configuration and font patterns are kept by those libraries for the whole process (Pango
// matches fonts on a thread of its own), and freed by nothing at its end: the leak checker is
// told so here, for those libraries alone, so that it still reports every leak of our own, and
// says nothing of the ones it passed over (standard error stays the program's).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libexpat.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
