-- The maker's SMS web gateway.
update innstill set In_SMSUrl = 'https://sms.trevask.no/sendsms.asp';
