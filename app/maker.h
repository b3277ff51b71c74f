// maker.h: the maker's addresses, set when the program is built.
#ifndef QORVAL_MAKER_H
#define QORVAL_MAKER_H

#ifndef QORVAL_WEB_ADDRESS
#define QORVAL_WEB_ADDRESS "www.qorval.example"
#endif

#ifndef QORVAL_SUPPORT_ADDRESS
#define QORVAL_SUPPORT_ADDRESS "support@qorval.example"
#endif

#endif
