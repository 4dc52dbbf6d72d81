// Text and pictures inside an HTML page of our own: user text escaped so that it
// stays text, links to files beside the page, pictures as data URIs so that the
// page needs nothing from elsewhere.
#pragma once

#include <string>

// Text for an element's content or a quoted attribute value: markup characters
// and both quotes as entities, control characters as spaces.
std::string HtmlEscaped(const std::string& text);

// A file name as a relative URL path: every byte outside the unreserved set
// percent-encoded, so that no '#', '?', '/' or ':' in a name changes the link.
std::string UrlPathEscaped(const std::string& name);

// "data:image/jpeg;base64,..." for JPEG or PNG bytes; empty for anything else,
// so that no other kind of content gets into the page.
std::string PictureDataUri(const std::string& bytes);
