// Parser framework - the lexer base: the named source a parser reads from.
#include "KAVlexer.h"

KAVlexer::~KAVlexer() = default;
