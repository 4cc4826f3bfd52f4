#pragma once
// boost.property_tree's JSON reader and writer. Its reader includes boost's old bind header, which
// asks each includer where the placeholders _1, _2 … should live: the reader itself names them
// in the global namespace, so that is where they stay, and the build stays free of the header's note.

#ifndef BOOST_BIND_GLOBAL_PLACEHOLDERS
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#endif
#include <boost/property_tree/json_parser.hpp>
