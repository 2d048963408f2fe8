update innstill set in_fast_va_id = null;
