// The same properties as fuzz_list_reply.cpp, with every reply checked on a second thread while
// it is read, as long replies are, and the check telling its progress at every comma: the
// reading follows the check element by element, and where the check stops short the library
// reads on from there.
#include "fuzz_list_reply.cpp"
