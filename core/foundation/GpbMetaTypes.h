#pragma once
// Meta types of schema messages that cross queued signals. Below start-up so that the clients
// that send them can register them on first use.

// Registers gpb_server::DjangoServerData under that name; safe to call any number of times.
int register_gpb_server_meta_types();
