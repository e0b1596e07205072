// Parser framework - the application interface a parser reports to.
#pragma once

// What the host application offers its parsers. Parsers only pass it on.
class KAVappliInterface {
public:
  KAVappliInterface() {}
  virtual ~KAVappliInterface() {}
};
