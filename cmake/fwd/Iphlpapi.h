// POCO names the Windows headers in mixed case; the cross headers are lower-case.
#include <iphlpapi.h>
