-- The maker's newer SMS web gateway.
update innstill set In_SMSUrl = 'https://smsweb.trevask.no/api/send';
