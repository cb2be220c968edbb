// POCO names the Windows headers in mixed case; the cross headers are lower-case.
#include <winsock2.h>
