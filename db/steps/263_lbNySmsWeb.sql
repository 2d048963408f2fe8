-- The maker's newer SMS web site: the base of the shop's account pages.
update innstill set In_SMSUrl = 'https://smsweb.trevask.no/SmsWeb/';
