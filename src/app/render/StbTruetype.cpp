// The one translation unit that holds stb_truetype's code (the header of Debian's libstb-dev);
// every other file includes only its declarations.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
