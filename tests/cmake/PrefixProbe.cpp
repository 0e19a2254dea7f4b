// Compiled twice, from the source tree and from a copy in the build tree, with the options of
// every other source: the folders its __FILE__ names are those every binary carries.
extern const char kxPrefixProbeFile[];
const char kxPrefixProbeFile[] = __FILE__;
