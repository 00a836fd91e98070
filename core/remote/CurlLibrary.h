#pragma once
// libcurl, opened at the first request rather than with the program: it brings eight libraries of
// its own (LDAP, SASL, SSH, RTMP, HTTP/2) that a run without a download never uses, and each of
// them lengthens every start.
#include <curl/curl.h>

namespace Quorvel {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;

    // The library, opened and initialised once (any thread); null, logged once, when it is missing
    // or lacks one of the calls.
    static const CurlLibrary* Get();
};

} // namespace Quorvel
